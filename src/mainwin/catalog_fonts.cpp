#include "mainwin/catalog_fonts.h"

#include <QApplication>
#include <QWidget>

namespace tessaly {
namespace {

constexpr int kJapaneseCharset = 128;

// The message file names Windows' Japanese Gothic faces; where they are missing, the closest
// Gothic face of this system stands in, so the captions keep their designed width.
void SubstituteMissingFaces() {
  static const bool done = [] {
    const QStringList gothic = {QStringLiteral("IPAexGothic"), QStringLiteral("IPAPGothic"),
                                QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")};
    for (const QString& face : {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ ゴシック"),
                                QStringLiteral("MS PGothic"), QStringLiteral("MS Gothic"),
                                QStringLiteral("MS UI Gothic")}) {
      QFont::insertSubstitutions(face, gothic);
    }
    return true;
  }();
  (void)done;
}

QFont DesignFont() {
  QFont design = QApplication::font();
  // Setting the family and size marks them as the widget's own.
  return QFont(design.family(), design.pointSize());
}

}  // namespace

QFont CatalogFont(const mdlGlobal::MessageCatalog& catalog, int pointSize) {
  SubstituteMissingFaces();
  QFont font = DesignFont();
  font.setFamilies({QString::fromStdString(catalog.FontName())});
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

QFont CatalogFace(const mdlGlobal::MessageCatalog& catalog) {
  return CatalogFont(catalog, DesignFont().pointSize());
}

QFont ListFont(const mdlGlobal::MessageCatalog& catalog) {
  QFont font = CatalogFont(catalog, catalog.FontSize());
  if (catalog.FontCharset() == kJapaneseCharset) {
    font.setFamilies({QString::fromStdString(catalog.FontName()), QStringLiteral("IPAexGothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
  }
  return font;
}

void KeepDesignFont(std::initializer_list<QWidget*> widgets) {
  for (QWidget* widget : widgets) widget->setFont(DesignFont());
}

}  // namespace tessaly
