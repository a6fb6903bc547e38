// The fonts of other scripts that rows drew with stay only while needed.

#include "orvane/app/qt/ProgramFont.h"

#include "orvane/app/HeapTrim.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace orvane::app {
namespace {

// Whether the process maps a file whose path holds part.
bool mapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

QImage drawn(const QString& text) {
    QImage image(240, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QApplication::font());
    painter.drawText(4, 20, text);
    return image;
}

// Names in Chinese drawn in the program's font take a font of that script
// besides (fonts-wqy-microhei's, a few MiB of the process once read):
// once a big legend's rows went and the heap was trimmed, it is mapped no
// more, and the same names draw as before.
TEST(ProgramFontTest, AScriptsFontLoadedForABigLegendGoesWithIt) {
    installProgramFonts();
    const QString names = QString::fromUtf8("\u738b\u5c0f\u660e \u674e\u534e");
    const QImage before = drawn(names);
    ASSERT_TRUE(mapped("wqy-microhei")) << "the names drew with no font of their script";
    HeapTrim::owe();
    HeapTrim::settle();
    EXPECT_FALSE(mapped("wqy-microhei"));
    EXPECT_EQ(drawn(names), before);
}

} // namespace
} // namespace orvane::app
