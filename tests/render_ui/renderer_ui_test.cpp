// Once the widget side is installed, "IMAGE" resources are the program's
// image files beside it.
#include "render/ui/renderer_ui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "foundation/folders.h"
#include "render/image.h"

namespace {

TEST(RendererUi, PicturesFromTheProgramsImageResources) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("images")));
    QImage icon(5, 4, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(icon.save(dir.filePath(QStringLiteral("images/7.png"))));
    const __tnstrW program = ProgramFolder();
    SetProgramPath(QDir(dir.path()).filePath(QStringLiteral("qarnu")).toStdU16String().c_str());

    ImageResourceLoader previous = SetImageResourceLoader(nullptr);
    EXPECT_TRUE(TNImage(7).IsNull());   // no loader yet: every resource is missing
    InstallRendererUi();
    TNImage found(7);
    EXPECT_TRUE(found.IsUsable());
    EXPECT_EQ(found.width(), 5);
    TNImage absent(8);
    EXPECT_TRUE(absent.IsNull());
    EXPECT_FALSE(absent.IsUsable());

    SetImageResourceLoader(previous);
    SetProgramPath((std::u16string(program.c_str()) + u"tests_render_ui").c_str());
}

}  // namespace
