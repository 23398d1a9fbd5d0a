// The rich edit's document as an RtfDocument and back: the character
// formats the editor keeps (bold, italic, underline, strike-out, text and
// background colour) map to QTextCharFormat properties; anything else a
// QTextDocument holds (fonts, sizes, anchors, images) is not carried.
// Formats that a syntax highlighter lays over the text (the automatic
// links) are not the document's and are never read.
//
// Threads: the thread that owns the document.
#pragma once

#include <QTextCharFormat>

#include "editing/rtf_document.h"

class QTextDocument;

RtfCharFormat ToRtfFormat(const QTextCharFormat& format);
// Sets exactly the properties the editor keeps, so that inserted text
// takes nothing from its neighbours.
QTextCharFormat ToQtFormat(const RtfCharFormat& format);
QColor ColorOf(uint32_t colorref);
uint32_t ColorRefOf(const QColor& colour);

RtfDocument DocumentToRtf(const QTextDocument& document);
// Whether the document holds formatting that DocumentToRtf leaves out
// (fonts, sizes, anchors, images, paragraph formats - as rich text pasted
// from elsewhere brings).
bool HoldsMoreThanRtf(const QTextDocument& document);
// Leaves every character and paragraph only what DocumentToRtf keeps, as
// one undo step.
void KeepOnlyRtfFormats(QTextDocument* document);
// Replaces the document's content (and its undo history) by `rtf`.
void RtfToDocument(const RtfDocument& rtf, QTextDocument* document);
