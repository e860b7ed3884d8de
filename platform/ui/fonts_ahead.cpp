#include "platform/ui/fonts_ahead.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include "platform/os/thread_rule.h"

namespace vx {

FontsAhead::FontsAhead(QString sample)
    : thread_((RequireMainThread("FontsAhead"), [font = QGuiApplication::font(), sample = std::move(sample)] {
        // The font database is shared by every thread; measuring the sample
        // with the application font fills it, matches the fonts for each
        // script in the sample and opens their files.
        const QFontMetricsF metrics(font);
        metrics.horizontalAdvance(sample);
        metrics.maxWidth();
      })) {}

FontsAhead::~FontsAhead() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vx
