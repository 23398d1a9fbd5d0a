// The setting of the history tests: a private home and a fresh profile per
// test, whose working folder holds the history files; texts written in
// UTF-8 without a byte-order mark unless a test asks for another code.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "groups/search_profile.h"
#include "settings/qn_profile.h"

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = std::make_unique<FreshProfile>();
        SetCode(65001, false);
    }
    void TearDown() override { profile_.reset(); }

    static void SetCode(int code, bool bom) {
        AppProfile().WriteInteger(u"Common", u"TextFileCode", code);
        AppProfile().WriteInteger(u"Common", u"TextFileBOM", bom ? 1 : 0);
    }
    std::string Work(const std::string& name) const { return profile_->folder + "/work/" + name; }
    static __tnstrW W(const std::string& s) { return __tnstrW(s.c_str(), true); }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The lines of a UTF-8 file, without their CR LF.
    static std::vector<std::string> Lines(const std::string& path) {
        std::vector<std::string> out;
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    std::unique_ptr<FreshProfile> profile_;
};
