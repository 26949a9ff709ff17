/*
 * Renders each screen operation to terminal bytes against one lasting view, which stays true only
 * while the widget receives every byte in order.
 */
#include "web/web_display.h"

#include <string>

namespace vhf {
namespace {

void hand_over(WidgetWrite write, const std::string& bytes) {
  if (!bytes.empty()) write(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

WebDisplay::WebDisplay(WidgetWrite widget_write) : write(widget_write) {
  view.caps = TerminalCaps{true, true, true};
  view.size = TerminalSize{screen_rows, screen_columns};
  // Must match how the page treats LF, or the view's column and the widget's cursor part.
  view.line_feed = LineFeed::Returns;
}

void WebDisplay::show(const Screen& screen, std::span<const Change> changes) {
  // The rendered string is a temporary, gone once this statement ends.
  hand_over(write, render_update(view, screen, changes));
}

void WebDisplay::hand_back(const Screen& screen) { hand_over(write, render_hand_back(view, screen)); }

}  // namespace vhf
