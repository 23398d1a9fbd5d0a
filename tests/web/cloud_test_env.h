// What the web-service tests share: a private test home, the built HTTP
// library, a local HTTP server over a fresh folder with every remote
// address of the area pointed at it, and a null audio sink whose log the
// tests read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "platform/temp_home.h"
#include "web/audio_sink.h"
#include "web/web_endpoints.h"

inline ::testing::Environment* const kCloudTestHome = ::testing::AddGlobalTestEnvironment(new TempHome);

class CloudServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = FreshFolder("cloud_" + name);
        ASSERT_TRUE(server_.Start(dir_));
        using qarn::web::WebEndpoint;
        qarn::web::SetWebEndpoint(WebEndpoint::kTtsVoices, server_.Url("/json/voices.json"));
        qarn::web::SetWebEndpoint(WebEndpoint::kTranslate, server_.Url("/json/translate.json"));
        qarn::web::SetWebEndpoint(WebEndpoint::kTtsSynthesize, server_.Url("/json/speech.json"));
        qarn::web::SetWebEndpoint(WebEndpoint::kSuggest, server_.Url("/json/suggest.json?q=%s"));
        log_ = std::make_shared<qarn::web::NullSinkLog>();
        auto log = log_;
        qarn::web::SetAudioSinkFactory([log] { return std::make_unique<qarn::web::NullSink>(log, true); });
    }
    void TearDown() override {
        for (int i = 0; i < static_cast<int>(qarn::web::WebEndpoint::kCount); ++i)
            qarn::web::SetWebEndpoint(static_cast<qarn::web::WebEndpoint>(i), "");
        qarn::web::SetAudioSinkFactory(nullptr);
    }
    // Points one address at a fixture answered with `status`.
    void Answer(qarn::web::WebEndpoint endpoint, const std::string& name, const std::string& body, int status = 200) {
        server_.Serve(name, body);
        qarn::web::SetWebEndpoint(endpoint, server_.Url("/json/" + name + "?status=" + std::to_string(status)));
    }
    std::string Headers() const {
        std::ifstream in(dir_ + "/headers.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir_;
    LocalHttpServer server_;
    std::shared_ptr<qarn::web::NullSinkLog> log_;
};
