#include "app/ui/preview_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include <initializer_list>

#include "app/core/preview_style.h"

namespace pactline::ui {

namespace {

bool contains_any(const QString& name, std::initializer_list<const char*> parts) {
  for (const char* part : parts) {
    if (name.contains(QString::fromUtf8(part), Qt::CaseInsensitive)) return true;
  }
  return false;
}

QString first_installed(const QStringList& installed, std::initializer_list<const char*> families) {
  for (const char* family : families) {
    if (installed.contains(QString::fromUtf8(family))) return QString::fromUtf8(family);
  }
  return {};
}

QString cjk_sans_family(const QStringList& installed) {
  return first_installed(installed, {"Yu Gothic", "游ゴシック", "Meiryo", "メイリオ", "MS Gothic", "ＭＳ ゴシック",
                                     "Hiragino Sans", "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP",
                                     "IPAexGothic", "IPAGothic", "TakaoGothic", "VL Gothic"});
}

}  // namespace

QString _display_family(const QString& requested, const QString& default_family) {
  static const QStringList installed = QFontDatabase::families();
  if (requested == default_family || installed.contains(requested)) return requested;
  // Contracts pair a Latin face (Century) with a Japanese one; a paragraph drawn in a
  // missing face of either kind would get its kana and kanji from a fallback family.
  const bool serif = contains_any(requested, {"明朝", "mincho", "みんちょう", "century", "times", "serif", "georgia",
                                              "garamond", "cambria", "palatino", "book antiqua"});
  const QString sans_family = cjk_sans_family(installed);
  if (serif) {
    const QString serif_family = first_installed(
        installed, {"Yu Mincho", "游明朝", "MS Mincho", "ＭＳ 明朝", "Hiragino Mincho ProN", "Noto Serif CJK JP",
                    "Noto Serif JP", "Source Han Serif JP", "IPAexMincho", "IPAMincho", "TakaoMincho"});
    // Without a CJK serif face, one sans face still beats a mix of two.
    if (!serif_family.isEmpty()) return serif_family;
  }
  return sans_family.isEmpty() ? default_family : sans_family;
}

QString _resolve_default_family() {
  const QStringList installed = QFontDatabase::families();
  for (const char* family : core::PREFERRED_FONT_FAMILIES) {
    if (installed.contains(QString::fromUtf8(family))) return QString::fromUtf8(family);
  }
  // The toolkit's UI font may lack Japanese (DejaVu Sans on Linux), and then each
  // line mixes two faces: an installed Japanese sans face comes first.
  const QString japanese = cjk_sans_family(installed);
  return japanese.isEmpty() ? QApplication::font().family() : japanese;
}

}  // namespace pactline::ui
