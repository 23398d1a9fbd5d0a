// The registry of seams: probes answer at any time, a name registered twice
// is reported, and Overrides tells an interface's installed object from its
// inert default member by member.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/seams.h"

namespace {

int g_value = 0;
QARN_SEAM("SeamsTest.value", [] { return g_value == 0; });
QARN_SEAM("SeamsTest.twice", [] { return false; });
QARN_SEAM("SeamsTest.twice", [] { return false; });

bool Contains(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(Seams, AProbeAnswersTheSeamsStateWhenAsked) {
    g_value = 0;
    EXPECT_TRUE(Contains(seams::AtDefault(), "SeamsTest.value"));
    g_value = 1;
    EXPECT_FALSE(Contains(seams::AtDefault(), "SeamsTest.value"));
    g_value = 0;
}

TEST(Seams, ANameRegisteredTwiceIsReportedOnce) {
    const std::vector<std::string> twice = seams::Duplicates();
    EXPECT_EQ(std::count(twice.begin(), twice.end(), "SeamsTest.twice"), 1);
    EXPECT_FALSE(Contains(twice, "SeamsTest.value"));
}

class Services {
public:
    virtual ~Services() = default;
    virtual int Open(int) { return 0; }
    virtual bool Visible() const { return false; }
    int Plain() { return 1; }
};

class Installed : public Services {
public:
    int Open(int n) override { return n; }
};

// A second base first, so that the interface lies at an offset.
class Other {
public:
    virtual ~Other() = default;
    virtual void Step() {}
    int padding = 0;
};

class Derived : public Other, public Installed {
public:
    bool Visible() const override { return true; }
};

TEST(Seams, OverridesTellsTheInstalledMemberFromTheDefault) {
    const Services reference;
    const Installed installed;
    const Derived derived;
    EXPECT_TRUE(seams::Overrides<Services>(installed, reference, &Services::Open));
    EXPECT_FALSE(seams::Overrides<Services>(installed, reference, &Services::Visible));
    EXPECT_FALSE(seams::Overrides<Services>(reference, reference, &Services::Open));
    // Through a base that is not the first one, and a member two levels down.
    EXPECT_TRUE(seams::Overrides<Services>(derived, reference, &Services::Open));
    EXPECT_TRUE(seams::Overrides<Services>(derived, reference, &Services::Visible));
    // A member that is not virtual is the same function everywhere.
    EXPECT_FALSE(seams::Overrides<Services>(derived, reference, &Services::Plain));
}

}  // namespace
