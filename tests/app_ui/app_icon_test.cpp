/*
 * Checks where the application icon comes from: a path that yields no usable image falls back to
 * the built-in icon, while a readable icon file is used in its place. The built-in icon is judged
 * by sampled pixels, not by a stored reference picture.
 */
#include "app/ui/app_icon.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

#include "ui_support/ui_env.h"

namespace {

TEST(AppIcon, AnUnreadableOrMissingFileGivesTheBuiltInIcon) {
    std::string dir = FreshFolder("icons");
    std::ofstream(dir + "/bad.ico") << "MZ this is no icon at all";
    for (std::string path : {dir + "/bad.ico", dir + "/missing.ico", std::string()}) {
        // Starts at the opposite of the expected value, so the check fails if LoadAppIcon never
        // writes the flag.
        bool from_file = true;
        QIcon icon = LoadAppIcon(Utf8ToU16(path).c_str(), &from_file);
        EXPECT_FALSE(from_file) << path;
        EXPECT_FALSE(icon.isNull()) << path;
        // Equal cache keys show that the fallback is the built-in icon itself, not just some icon
        // that isn't null.
        EXPECT_EQ(icon.cacheKey(), BuiltInAppIcon().cacheKey());
    }

    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir + "/good.ico"), "ICO"));
    bool from_file = false;
    QIcon icon = LoadAppIcon(Utf8ToU16(dir + "/good.ico").c_str(), &from_file);
    EXPECT_TRUE(from_file);
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
}

TEST(AppIcon, TheBuiltInIconIsABookOnABlueTileInEverySize) {
    QIcon icon = BuiltInAppIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    QImage image = icon.pixmap(256, 256).toImage();
    image.save(QString::fromStdString(ScreenshotPath("app-icon.png")));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // rounded corner
    QColor tile = image.pixelColor(128, 240);
    EXPECT_GT(tile.blue(), tile.red() + 60);
    QColor page = image.pixelColor(80, 110);  // left page, between two lines of text
    EXPECT_GT(page.lightness(), 230);
}

}  // namespace
