/*
 * Carries text and character formats between a QTextDocument and the paragraphs and runs of an
 * RtfDocument, one text block to a paragraph and one fragment to an appended run. Both directions
 * go through the same pair of format converters, which share one set of attributes. The check for
 * extra formatting and its removal judge fragments by a single list of property keys. Nothing is
 * kept between calls.
 */
#include "editing/ui/rich_text.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

// An absent property and an empty brush both give nullopt, which keeps "no colour" apart from
// black, whose value is 0.
std::optional<uint32_t> BrushColour(const QTextCharFormat& f, int property) {
    if (!f.hasProperty(property)) return std::nullopt;
    QBrush brush = f.brushProperty(property);
    if (brush.style() == Qt::NoBrush) return std::nullopt;
    return ColorRefOf(brush.color());
}

// Compares property keys, not values: an explicit normal weight passes just as bold does, while a
// font family or an anchor name fails.
bool OnlyKeptProperties(const QTextCharFormat& f) {
    static const int kKept[] = {QTextFormat::FontWeight,    QTextFormat::FontItalic,      QTextFormat::FontUnderline,
                                QTextFormat::TextUnderlineStyle, QTextFormat::FontStrikeOut, QTextFormat::ForegroundBrush,
                                QTextFormat::BackgroundBrush};
    const QMap<int, QVariant> properties = f.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (std::find(std::begin(kKept), std::end(kKept), it.key()) == std::end(kKept)) return false;
    return true;
}

}  // namespace

// Red sits in the low byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
QColor ColorOf(uint32_t colorref) { return QColor(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF); }

// Packs in the same byte order; alpha is dropped and the top byte stays 0.
uint32_t ColorRefOf(const QColor& colour) {
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

RtfCharFormat ToRtfFormat(const QTextCharFormat& format) {
    RtfCharFormat f;
    // Weights below QFont::Bold, such as DemiBold, come out as normal.
    f.bold = format.fontWeight() >= QFont::Bold;
    f.italic = format.fontItalic();
    f.underline = format.fontUnderline();
    f.strike = format.fontStrikeOut();
    f.text_colour = BrushColour(format, QTextFormat::ForegroundBrush);
    f.back_colour = BrushColour(format, QTextFormat::BackgroundBrush);
    return f;
}

QTextCharFormat ToQtFormat(const RtfCharFormat& format) {
    QTextCharFormat f;
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.italic);
    f.setFontUnderline(format.underline);
    f.setFontStrikeOut(format.strike);
    // Without a colour the property stays unset, so BrushColour reads it back as nullopt.
    if (format.text_colour) f.setForeground(ColorOf(*format.text_colour));
    if (format.back_colour) f.setBackground(ColorOf(*format.back_colour));
    return f;
}

RtfDocument DocumentToRtf(const QTextDocument& document) {
    RtfDocument rtf;
    rtf.paragraphs.clear();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RtfParagraph& p = rtf.paragraphs.emplace_back();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QString text = fragment.text();
            p.Append(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()),
                     ToRtfFormat(fragment.charFormat()));
        }
    }
    // The result has at least one paragraph, whatever the document held.
    if (rtf.paragraphs.empty()) rtf.paragraphs.emplace_back();
    return rtf;
}

void RtfToDocument(const RtfDocument& rtf, QTextDocument* document) {
    // clear() leaves one empty block, which takes paragraph 0. Three paragraphs therefore need two
    // insertBlock calls.
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (size_t i = 0; i < rtf.paragraphs.size(); ++i) {
        // The plain formats are passed explicitly, or the new block would inherit those of the
        // block before it.
        if (i > 0) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        for (const RtfRun& run : rtf.paragraphs[i].runs)
            cursor.insertText(QString::fromUtf16(run.text.data(), static_cast<qsizetype>(run.text.size())),
                              ToQtFormat(run.format));
    }
    cursor.endEditBlock();
    document->clearUndoRedoStacks();
}

bool HoldsMoreThanRtf(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().properties().isEmpty()) return true;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && !OnlyKeptProperties(it.fragment().charFormat())) return true;
    }
    return false;
}

void KeepOnlyRtfFormats(QTextDocument* document) {
    struct Change {
        int start;
        int end;
        QTextCharFormat format;
    };
    // The changes are collected first and applied afterwards, because setting a format can split
    // or join the fragments being iterated. The positions stay valid meanwhile, as no characters
    // are added or removed.
    std::vector<Change> changes;
    std::vector<int> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().properties().isEmpty()) blocks.push_back(block.position());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            if (f.isValid() && !OnlyKeptProperties(f.charFormat()))
                changes.push_back({f.position(), f.position() + f.length(), ToQtFormat(ToRtfFormat(f.charFormat()))});
        }
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (int position : blocks) {
        cursor.setPosition(position);
        cursor.setBlockFormat(QTextBlockFormat());
    }
    for (const Change& c : changes) {
        cursor.setPosition(c.start);
        cursor.setPosition(c.end, QTextCursor::KeepAnchor);
        // setCharFormat replaces the whole format; a merge would leave the unwanted properties in
        // place.
        cursor.setCharFormat(c.format);
    }
    cursor.endEditBlock();
}
