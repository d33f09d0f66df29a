#include "mainwin/catalog_fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <optional>

namespace tessaly {
namespace {

constexpr int kJapaneseCharset = 128;

// The message file names Windows' Japanese Gothic faces; where they are missing, a Gothic face
// of this system stands in. For the proportional ones, Ume P Gothic comes first: of Debian's
// Japanese proportional Gothics it is the one whose Latin letters let the captions laid out for
// the design face fit their controls best (the IPA faces are wider); they follow where it is
// not installed.
void SubstituteMissingFaces() {
  static const bool done = [] {
    const QStringList proportional = {QStringLiteral("Ume P Gothic"), QStringLiteral("IPAPGothic"),
                                      QStringLiteral("IPAexGothic"),
                                      QStringLiteral("Noto Sans CJK JP")};
    const QStringList fixedPitch = {QStringLiteral("IPAGothic"), QStringLiteral("Ume Gothic"),
                                    QStringLiteral("Noto Sans Mono CJK JP")};
    for (const QString& face : {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                QStringLiteral("MS UI Gothic")}) {
      QFont::insertSubstitutions(face, proportional);
    }
    for (const QString& face : {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic")}) {
      QFont::insertSubstitutions(face, fixedPitch);
    }
    return true;
  }();
  (void)done;
}

// The width a control draws its caption in, and the caption's width in the control's font.
struct CaptionRoom {
  int room = 0;
  int needed = 0;
};

std::optional<CaptionRoom> RoomOf(const QWidget* control) {
  const QFontMetrics metrics(control->font());
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
    return CaptionRoom{label->contentsRect().width() - 2 * label->margin(),
                       metrics.size(flags, label->text()).width()};
  }
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  if (!button) return std::nullopt;
  QStyleOptionButton option;
  option.initFrom(button);
  QStyle::SubElement contents = QStyle::SE_CheckBoxContents;
  if (const auto* push = qobject_cast<const QPushButton*>(button)) {
    contents = QStyle::SE_PushButtonContents;
    if (push->autoDefault() || push->isDefault()) {
      option.features |= QStyleOptionButton::AutoDefaultButton;
    }
  }
  return CaptionRoom{button->style()->subElementRect(contents, &option, button).width(),
                     metrics.size(Qt::TextShowMnemonic, button->text()).width()};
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
  return CatalogFont(catalog, catalog.FontSize());
}

QFont ListFontForRows(const mdlGlobal::MessageCatalog& catalog) {
  QFont font = ListFont(catalog);
  if (catalog.FontCharset() == kJapaneseCharset) {
    font.setFamilies({QString::fromStdString(catalog.FontName()), QStringLiteral("IPAexGothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
  }
  return font;
}

void KeepDesignFont(std::initializer_list<QWidget*> widgets) {
  for (QWidget* widget : widgets) widget->setFont(DesignFont());
}

void FitCaption(QWidget* control) {
  constexpr double kStep = 0.5;
  constexpr int kSteps = 2;
  for (int step = 0; step < kSteps; ++step) {
    const std::optional<CaptionRoom> caption = RoomOf(control);
    if (!caption || caption->needed <= caption->room) return;
    if (control->font().pointSizeF() <= 1 + kStep) return;
    QFont smaller = control->font();
    smaller.setPointSizeF(smaller.pointSizeF() - kStep);
    control->setFont(smaller);
  }
}

}  // namespace tessaly
