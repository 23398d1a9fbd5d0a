// The bridge's settings: "EPWING" ("Option", 71 when never set; "Table")
// and "GaijiEdit" (the editor's sizes, format and font) written and read
// back.
#include <gtest/gtest.h>

#include <memory>

#include "conversion/ep_convert.h"
#include "dictionary/yovwif.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/ep_convert_ui.h"

namespace {

TEST(BridgeSettings, OptionsAndTableComeBackAndDefaultTo71) {
    // Removes stored values first, so that the load below finds neither of them; if the key cannot
    // be opened there is nothing to delete.
    if (std::unique_ptr<TRegKey> key{AppProfile().OpenKey(u"EPWING", false)}) {
        key->DeleteValue(u"Option");
        key->DeleteValue(u"Table");
    }
    YOVWIF& bridge = EPWingBridge();
    // The bridge is shared by the whole process, so its selection is kept here and put back at the
    // end.
    DocumentSelection saved = bridge.indexParam;
    bridge.indexParam = DocumentSelection{};
    bridge.indexParam.options = 0x47;
    LoadEPWingSettings();
    EXPECT_EQ(bridge.indexParam.options, 71);
    EXPECT_EQ(std::u16string(bridge.indexParam.gaijiTable), u"");
    bridge.indexParam.options = 0x0FC7;
    std::u16string table = u"/books/ROVEZ.TBL";
    // The copy brings no terminating NUL; the string ends at the zeros already in the field.
    std::copy(table.begin(), table.end(), bridge.indexParam.gaijiTable);
    SaveEPWingSettings();
    // Wiped between save and load, so the values expected below can only come from the store.
    bridge.indexParam = DocumentSelection{};
    LoadEPWingSettings();
    EXPECT_EQ(bridge.indexParam.options, 0x0FC7);
    EXPECT_EQ(std::u16string(bridge.indexParam.gaijiTable), table);
    bridge.indexParam = saved;
}

TEST(BridgeSettings, TheGaijiEditorsParametersComeBack) {
    // A reference to the bridge's own parameters: the assignments below change what
    // SaveGaijiSettings writes, and the last line restores them.
    GaijiEditParam& p = EPWingBridge().gaijiParam;
    GaijiEditParam saved = p;
    p = GaijiEditParam{};
    p.height = 480;
    p.width = 640;
    p.extendedFormat = 1;
    p.codeFont.height = -14;
    p.codeFont.weight = 700;
    std::u16string face = u"Noto Sans CJK JP";
    std::copy(face.begin(), face.end(), p.codeFont.faceName);
    SaveGaijiSettings();
    p = GaijiEditParam{};
    LoadGaijiSettings();
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.extendedFormat, 1);
    EXPECT_EQ(std::u16string(p.codeFont.faceName), face);
    EXPECT_EQ(p.codeFont.weight, 700);
    // The test never sets document; -1 is what it holds after the reset and the load.
    EXPECT_EQ(p.document, -1);
    p = saved;
}

}  // namespace
