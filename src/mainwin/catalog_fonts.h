// The message file's font settings as Qt fonts.
//
// Controls keep the font they are designed with unless the message file names them, so the
// windows give those controls an explicit font: Qt would otherwise hand them the window's.
#pragma once

#include <QFont>
#include <initializer_list>

#include "mainwin/message_catalog.h"

class QWidget;

namespace tessaly {

// The face FontName at pointSize.
QFont CatalogFont(const mdlGlobal::MessageCatalog& catalog, int pointSize);
// The face FontName at the design size.
QFont CatalogFace(const mdlGlobal::MessageCatalog& catalog);
// The sprite list's font: face and size.
QFont ListFont(const mdlGlobal::MessageCatalog& catalog);
// The same once the list has rows, and for character set 128 (Japanese) with faces that have
// Japanese glyphs to fall back on; other character sets change nothing. The empty list shows only
// its header, which the face draws, so the faces to fall back on (Qt loads their files with the
// font) wait for the rows rather than delay the first window.
QFont ListFontForRows(const mdlGlobal::MessageCatalog& catalog);
// Gives each widget the design font explicitly, so a window font set later does not reach it.
void KeepDesignFont(std::initializer_list<QWidget*> widgets);
// For a label, button or check box whose caption, in its font, is wider than the room the control
// gives it: the font half a point smaller, once or twice, as far as that makes it fit. The
// smallest change that keeps the control's design size and shows its caption whole.
void FitCaption(QWidget* control);

}  // namespace tessaly
