/*
 * Draws an on-screen label: a string, an optional integer value and an optional dashed frame,
 * placed either at one of a grid of view locations or at a free position. Each setter raises a
 * per-attribute modified flag only when the value changes. serialize writes the attributes chosen
 * by the selection and the flags, and clears each flag it writes. deserialize feeds values back
 * through the same setters, so they are flagged again. eventHandler takes view events whose tag
 * equals the label's string and sets or adds to the value. draw rebuilds the text and frame on
 * every call, at the position converted from view to world cells.
 */
#include <zephel/world/ViewObject.h>

#include <climits>
#include <string>

#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include <zephel/core/utf8.h>
#include <zephel/core/Event.h>
#include <zephel/events/EventView.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/world/WorldManager.h>

namespace zp {

namespace {

// value + delta, held at the limits of int instead of overflowing.
int addClamped(int value, int delta) {
  // The sum is widened first, so it cannot overflow. For example, value INT_MAX plus delta 1 gives
  // 2147483648, which is returned as INT_MAX.
  long long sum = static_cast<long long>(value) + delta;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

}  // namespace

ViewObject::ViewObject()
    : view_string(), value(0), draw_value(true), border(true), color(WHITE), ink(WHITE), location(-1), modified() {
  setSolidness(SPECTRAL);
  setAltitude(MAX_ALTITUDE);
  setType("ViewObject");
  const float horizontal = WorldManager::getInstance().getView().getHorizontal();
  // Order matters here: setPosition resets location to -1, so location is assigned only after it.
  setPosition(Vector(horizontal * 3 / 6, border ? 1.0f : 0.0f));
  location = TOP_CENTER;
  // Every flag starts raised, so the first serialize writes every attribute.
  for (bool& flag : modified) flag = true;
  registerInterest(VIEW_EVENT);
}

ViewObject::~ViewObject() = default;

int ViewObject::setPosition(Vector new_position) {
  // An unchanged position returns early and keeps any named location.
  if (new_position == getPosition()) return 0;
  // A free position matches no named location. setLocation restores its own value right after
  // calling this.
  location = -1;
  Object::setPosition(new_position);
  modified[LOCATION] = true;
  return 0;
}

void ViewObject::setLocation(int new_location) {
  // The range check, modulo 3 and division by 3 treat locations as a row-major grid of three
  // columns.
  if (new_location < TOP_LEFT || new_location > BOTTOM_RIGHT) {
    LogManager::getInstance().writeLog("ViewObject::setLocation(): Warning! Location out of range (%d). Ignored.",
                                       new_location);
    return;
  }
  const Box view = WorldManager::getInstance().getView();
  const float horizontal = view.getHorizontal();
  const float vertical = view.getVertical();

  float x = 0;
  // The column comes from the remainder. With horizontal 80, the x values are about 13.3, 40 and
  // about 66.7.
  switch (new_location % 3) {
    case 0:
      x = horizontal / 6;
      break;
    case 1:
      x = new_location == CENTER_CENTER ? horizontal * 0.5f : horizontal * 3 / 6;
      break;
    default:
      x = horizontal * 5 / 6;
      break;
  }
  float y = 0;
  // The row comes from the quotient. With vertical 24 and a border, y is 1, 12 or 22, which leaves
  // a cell for each frame line. Without a border it is 0, 11 or 23.
  switch (new_location / 3) {
    case 0:
      y = border ? 1.0f : 0.0f;
      break;
    case 1:
      y = border ? vertical * 0.5f : vertical * 0.5f - 1;
      break;
    default:
      y = border ? vertical - 2 : vertical - 1;
      break;
  }

  // This call sets location to -1, so the next line puts it back.
  setPosition(Vector(x, y));
  location = new_location;
  modified[LOCATION] = true;
}

int ViewObject::getLocation() const { return location; }

void ViewObject::setViewString(std::string new_view_string) {
  if (new_view_string == view_string) return;
  view_string = new_view_string;
  modified[VIEW_STRING] = true;
}

std::string ViewObject::getViewString() const { return view_string; }

void ViewObject::setValue(int new_value) {
  if (new_value == value) return;
  value = new_value;
  modified[VALUE] = true;
}

int ViewObject::getValue() const { return value; }

void ViewObject::setBorder(bool new_border) {
  if (new_border == border) return;
  border = new_border;
  modified[BORDER] = true;
  // A border change moves the row positions, so a label at a named location is placed again. A
  // label at a free position stays where it is.
  if (location != -1) setLocation(location);
}

bool ViewObject::getBorder() const { return border; }

void ViewObject::setColor(Color new_color) {
  // Both fields are compared, so a call restores agreement between color and ink even when color
  // already matches.
  if (new_color == color && ink == Rgba(new_color)) return;
  color = new_color;
  ink = Rgba(new_color);
  modified[COLOR] = true;
}

// The named colour is derived from the value. serialize writes the ink only when that derived
// colour is CUSTOM.
void ViewObject::setColor(Rgba new_color) {
  if (new_color == ink && color == namedColorOf(new_color)) return;
  color = namedColorOf(new_color);
  ink = new_color;
  modified[COLOR] = true;
}

Color ViewObject::getColor() const { return color; }

Rgba ViewObject::getInk() const { return ink; }

// Not marked: the draw_value flag is never sent on its own.
void ViewObject::setDrawValue(bool new_draw_value) { draw_value = new_draw_value; }

bool ViewObject::getDrawValue() const { return draw_value; }

// Each attribute is logged at level 10. The search stops at the first raised flag, then falls back
// to Object's own flags.
bool ViewObject::isModified() const {
  for (int i = 0; i < VIEW_ATTRIBUTE_COUNT; i++) {
    const bool changed = isModified(static_cast<ViewAttribute>(i));
    LogManager::getInstance().writeLog(10, "ViewObject::isModified(): %d is %s", i, changed ? "true" : "false");
    if (changed) return true;
  }
  return Object::isModified();
}

bool ViewObject::isModified(ViewAttribute attribute) const {
  // An out-of-range attribute is logged and reported as unmodified.
  if (attribute < 0 || attribute >= VIEW_ATTRIBUTE_COUNT) {
    LogManager::getInstance().writeLog("ViewObject::isModified(): Error! Attribute %d not in range [%d,%d].",
                                       static_cast<int>(attribute), 0, VIEW_ATTRIBUTE_COUNT - 1);
    return false;
  }
  return modified[attribute];
}

std::string ViewObject::serialize(std::string selection) {
  LogManager::getInstance().writeLog(25, "ViewObject::serialize(): attr is '%s'", selection.c_str());
  // View fields follow Object's, each as name:value,.
  std::string result = Object::serialize(selection);
  // Writing an attribute clears its flag.
  auto take = [&](ViewAttribute attribute, const char* name) {
    // Only an attribute that is actually written has its flag cleared.
    if (!attributeSelected(selection, name, isModified(attribute))) return false;
    modified[attribute] = false;
    return true;
  };
  if (take(VIEW_STRING, "VIEW_STRING")) result += "view_string:" + escapeValue(view_string) + ",";
  if (take(VALUE, "VALUE")) result += "view_value:" + toString(value) + ",";
  if (take(BORDER, "BORDER")) result += "view_border:" + toString(border) + ",";
  if (take(COLOR, "COLOR")) {
    result += "view_color:" + toString(static_cast<int>(color)) + ",";
    // A colour of any values goes beside its number, which readers that know
    // only the names take as it always was.
    if (color == CUSTOM) result += "view_ink:" + colorToText(ink) + ",";
  }
  if (take(LOCATION, "LOCATION")) result += "view_location:" + toString(location) + ",";
  if (take(DRAW_VALUE, "DRAW_VALUE")) result += "view_draw_value:" + toString(draw_value) + ",";
  return result;
}

int ViewObject::deserialize(std::string text) {
  // Object's result is returned whatever happens while reading the view fields.
  const int result = Object::deserialize(text);
  // The object's reading leaves the parse of this same text in match()'s cache.
  LogManager& log_manager = LogManager::getInstance();
  // An empty match is taken as an absent field, which leaves the attribute unchanged.
  std::string item = match("", "view_string");
  if (!item.empty()) {
    // Written escaped, so that spaces, "," and ":" come back; and text from a
    // peer or a file is drawn only when it is UTF-8.
    const std::string text = unescapeValue(item);
    size_t bad_offset = 0;
    if (isUtf8(text, bad_offset)) {
      log_manager.writeLog(10, "ViewObject::deserialize(): view_string is %s", text.c_str());
      setViewString(text);
    } else {
      log_manager.writeLog("ViewObject::deserialize(): Warning! view_string is not UTF-8 at byte %zu. Ignored.",
                           bad_offset);
    }
  }
  item = match("", "view_value");
  if (!item.empty()) {
    const int n = parseInt(item);
    log_manager.writeLog(10, "ViewObject::deserialize(): value is %d", n);
    setValue(n);
  }
  item = match("", "view_border");
  if (!item.empty()) {
    log_manager.writeLog(10, "ViewObject::deserialize(): border is %s", item.c_str());
    // Any text other than "true" reads as false.
    setBorder(item == "true");
  }
  item = match("", "view_color");
  if (!item.empty()) {
    const int n = parseInt(item);
    log_manager.writeLog(10, "ViewObject::deserialize(): color is %d", n);
    setColor(static_cast<Color>(n));
  }
  // This is read after view_color, so a valid ink overrides the named colour and resets color to
  // the one derived from the ink.
  item = match("", "view_ink");
  if (!item.empty()) {
    Rgba read;
    if (colorFromText(item, read)) {
      log_manager.writeLog(10, "ViewObject::deserialize(): ink is %s", item.c_str());
      setColor(read);
    } else {
      log_manager.writeLog("ViewObject::deserialize(): Warning! view_ink '%s' is not a colour. Ignored.", item.c_str());
    }
  }
  item = match("", "view_location");
  if (!item.empty()) {
    const int n = parseInt(item);
    log_manager.writeLog(10, "ViewObject::deserialize(): location is %d", n);
    // A written -1, meaning a free position, is out of range. setLocation logs it and leaves the
    // position as it is.
    setLocation(n);
  }
  item = match("", "view_draw_value");
  if (!item.empty()) {
    log_manager.writeLog(10, "ViewObject::deserialize(): draw_value is %s", item.c_str());
    // setDrawValue raises no flag, so this field is only written when the selection names it.
    setDrawValue(item == "true");
  }
  return result;
}

int ViewObject::eventHandler(const Event* p_event) {
  // Events other than view events go to Object's handler.
  if (p_event->getType() != VIEW_EVENT) return Object::eventHandler(p_event);
  const EventView* p_view_event = dynamic_cast<const EventView*>(p_event);
  if (!p_view_event) {
    LogManager::getInstance().writeLog("ViewObject::eventHandler(): Error! Dynamic cast to EventView failed.");
    return 0;
  }
  // Only events tagged with exactly this label's string apply. Any other view event is reported as
  // unhandled with 0.
  if (p_view_event->getTag() != view_string) return 0;
  // With a delta, the value is added with clamping: value 5 with event value -8 gives -3. Without
  // a delta, the value is set outright. An unchanged value leaves the flag down, but the event
  // still counts as handled.
  if (p_view_event->getDelta()) {
    if (p_view_event->getValue() != 0) {
      value = addClamped(value, p_view_event->getValue());
      modified[VALUE] = true;
    }
  } else if (p_view_event->getValue() != value) {
    value = p_view_event->getValue();
    modified[VALUE] = true;
  }
  return 1;
}

// WorldManager::draw then draws the label without testing its box against the view.
bool ViewObject::isAlwaysInView() const { return true; }

int ViewObject::draw() {
  std::string text;
  if (border) {
    // With a border, one space pads each side inside the frame. For example, "Score" with value 7
    // becomes " Score 7 ".
    text = draw_value ? " " + view_string + " " + toString(value) + " " : " " + view_string + " ";
  } else {
    text = draw_value ? view_string + " " + toString(value) : view_string;
  }

  DisplayManager& display_manager = DisplayManager::getInstance();
  // The stored position is in view cells and is shifted by the view corner for drawing.
  const Vector p = viewToWorld(getPosition());
  // A named colour takes the named calls, as it always has.
  const auto write = [&](Vector at, const std::string& line) {
    return color == CUSTOM ? display_manager.drawText(at, line, ALIGN_CENTER, ink)
                           : display_manager.drawText(at, line, ALIGN_CENTER, color);
  };
  const auto put = [&](Vector at, char ch) {
    return color == CUSTOM ? display_manager.drawCharacter(at, static_cast<char32_t>(ch), ink)
                           : display_manager.drawCharacter(at, ch, color);
  };
  // The draw results are summed into the return value.
  int result = write(p, text);

  if (border) {
    // The frame fits the cells the text takes, not its bytes.
    std::u32string code_points;
    size_t bad_offset = 0;
    // For " Score 7 ", this gives 9 code points and n = 9. If the text is not valid UTF-8, n falls
    // back to the byte count.
    const int n = decodeUtf8(text, code_points, bad_offset) ? columnsOf(code_points) : static_cast<int>(text.size());
    const std::string dashes(static_cast<size_t>(n), '-');
    result += write(Vector(p.getX(), p.getY() - 1), dashes);
    result += write(Vector(p.getX(), p.getY() + 1), dashes);
    // Integer halving, as the centring of drawText does: one cell outside the text.
    const float left = p.getX() - static_cast<float>(n / 2) - 1;
    const float right = p.getX() - static_cast<float>(n / 2) + static_cast<float>(n);
    result += put(Vector(left, p.getY()), '|');
    result += put(Vector(right, p.getY()), '|');
  }
  return result;
}

}  // namespace zp
