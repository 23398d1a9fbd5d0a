// The application's OLE items (dictionary/ole_service.h) over the real
// driver's table, as the application binds it: every entry point called
// through the application's declaration of the table, so that the two
// agree on each signature.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "dictionary/ole_service.h"
#include "yovu/compound_writer.h"

namespace {

OleFuncTable g_table;

const OleFuncTable* DriverTable() {
    static void* module = dlopen(YOVU_LIB, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    auto set = reinterpret_cast<int32_t (*)(void*, OleFuncTable*)>(dlsym(module, "SetFuncAddress"));
    return set && set(module, &g_table) == 1 ? &g_table : nullptr;
}

}  // namespace

TEST(ApplicationOleItem, WorksOverTheDriversTable) {
    SetOleTableSource(&DriverTable);
    ASSERT_NE(EnsureOleService(), nullptr);
    cfbtest::ObjectShape shape;
    shape.width = 847;
    shape.height = 423;
    const cfbtest::Bytes image = cfbtest::Object(shape);
    auto* item = new OleItem(3);
    ASSERT_TRUE(item->HasObject());
    ASSERT_TRUE(item->SetData(image.data(), static_cast<uint32_t>(image.size()), 4));
    EXPECT_EQ(item->GetDataSize(), image.size());
    std::vector<uint8_t> back(image.size());
    uint32_t aspect = 0;
    EXPECT_EQ(item->GetData(back.data(), &aspect), image.size());
    EXPECT_EQ(back, image);
    EXPECT_EQ(aspect, 4u);
    char16_t name[32];
    EXPECT_EQ(item->GetClassName(name, 32), 13);
    EXPECT_EQ(std::u16string(name), u"Paint.Picture");
    EXPECT_EQ(item->GetClassName(name, 5), 0) << "too small a buffer";
    const OleRect r = item->GetRect();
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 16);
    EXPECT_EQ(item->GetObjectType(), 2);
    EXPECT_EQ(item->IsOpened(), 0);
    EXPECT_EQ(item->AddVerbMenu(nullptr, 0, 100), 0);
    QImage canvas(200, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        EXPECT_EQ(item->Draw(&p, 4, 4), 1);
    }
    // Shown as an icon: centred in the container's 121 x 121 area.
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_NE(canvas.pixel(4 + 44, 4 + 52), qRgb(255, 255, 255));
    // A refused image: false, and the service's object is empty.
    cfbtest::Bytes bad(image.begin(), image.begin() + 600);
    EXPECT_FALSE(item->SetData(bad.data(), static_cast<uint32_t>(bad.size()), 1));
    EXPECT_EQ(item->GetDataSize(), 0u);
    item->Release();
    SetOleTableSource(nullptr);
}
