/// \class zp::ViewObject
/// A game object fixed to the window rather than the world: a label, optionally
/// followed by a value and framed by a border, at one of nine standard places.
/// Created with `new` and owned by the world manager like any object.
///
/// \code
/// auto p_score = new zp::ViewObject;  // the world manager owns it
/// p_score->setViewString("Score");
/// p_score->setLocation(zp::TOP_RIGHT);
/// p_score->setColor(zp::YELLOW);
/// // Later, from anywhere: add 10 to every view object whose view string is "Score".
/// zp::EventView add_points("Score", 10, true);
/// zp::WorldManager::getInstance().onEvent(&add_points);
/// \endcode
#pragma once

#include <string>

#include <zephel/core/Color.h>
#include <zephel/world/Object.h>
#include <zephel/geometry/Vector.h>

namespace zp {

/// The nine standard places of a view object, at a sixth, a half and five
/// sixths of the view's width and at its top, middle and bottom rows; a
/// location of -1 means none applies.
enum Location {
  TOP_LEFT = 0,   ///< Top row, a sixth of the way across.
  TOP_CENTER,     ///< Top row, half way across.
  TOP_RIGHT,      ///< Top row, five sixths of the way across.
  CENTER_LEFT,    ///< Middle row, a sixth of the way across.
  CENTER_CENTER,  ///< Middle row, half way across.
  CENTER_RIGHT,   ///< Middle row, five sixths of the way across.
  BOTTOM_LEFT,    ///< Bottom row, a sixth of the way across.
  BOTTOM_CENTER,  ///< Bottom row, half way across.
  BOTTOM_RIGHT,   ///< Bottom row, five sixths of the way across.
};

/// Indexes of the view attributes' modified flags, and their names in a
/// serialization selection.
enum ViewAttribute {
  VIEW_STRING = 0,  ///< The label shown, also the tag of the events it takes.
  VALUE,            ///< The number shown after the label.
  BORDER,           ///< Whether a frame is drawn around the text.
  COLOR,            ///< The colour of the text and the frame.
  LOCATION,         ///< The standard place, or -1.
  DRAW_VALUE,       ///< Whether the value is shown.
};

/// The number of view attributes.
inline constexpr int VIEW_ATTRIBUTE_COUNT = 6;

class ViewObject : public Object {
 public:
  /// Spectral, at the top altitude, at TOP_CENTER, white, with a border and a
  /// value of 0 shown; registered for "zp-view".
  ViewObject();
  ~ViewObject() override;

  /// The position is in view cells. Moving it forgets the standard place.
  /// Always 0.
  int setPosition(Vector new_position) override;
  /// Takes "zp-view" events whose tag is the view string, adding their value
  /// (held at the limits of int) or taking it; 1 for those, 0 for other tags.
  /// Other events go to Object::eventHandler. An event labelled "zp-view" that
  /// is no EventView returns 0 with
  /// "ViewObject::eventHandler(): Error! Dynamic cast to EventView failed.".
  int eventHandler(const Event* p_event) override;
  /// The text centred on the position, and the border around it, as wide as
  /// the cells the text's code points take. The sum of the drawing calls'
  /// results: 0 when all succeed.
  int draw() override;
  /// True: a view object stands in view coordinates, so it is always in view.
  bool isAlwaysInView() const override;

  /// The object's attributes, then the six view attributes, chosen and marked
  /// written by the same rules; the view string as escapeValue writes it, so
  /// that any UTF-8, spaces and all, comes back as it was.
  std::string serialize(std::string selection) override;
  /// The object's attributes, then the view attributes present. Always 0. A
  /// view string that is not UTF-8 once unescaped is left out, with
  /// "ViewObject::deserialize(): Warning! view_string is not UTF-8 at byte %zu. Ignored.".
  int deserialize(std::string text) override;

  /// Object's isModified(Attribute), for the object's own attributes.
  using Object::isModified;
  /// The view flags first (logged at level 10), then the object's own.
  bool isModified() const override;
  /// Whether the view attribute changed since it was last written; a subclass
  /// may decide otherwise, and serialize and isModified() follow its answer.
  /// An attribute out of range is false, with
  /// "ViewObject::isModified(): Error! Attribute %d not in range [%d,%d].".
  virtual bool isModified(ViewAttribute attribute) const;

  /// Moves the object to a standard place, a Location value. Out-of-range
  /// locations are ignored with
  /// "ViewObject::setLocation(): Warning! Location out of range (%d). Ignored.".
  void setLocation(int new_location);
  /// The standard place last applied, or -1 once the position was set directly.
  int getLocation() const;

  /// Sets the label shown, also the tag of the events it takes.
  void setViewString(std::string new_view_string);
  /// The label shown.
  std::string getViewString() const;
  /// Sets the number shown.
  void setValue(int new_value);
  /// The number shown.
  int getValue() const;
  /// Sets whether a frame is drawn around the text. The standard rows depend on
  /// the border, so a standard place is re-applied.
  void setBorder(bool new_border);
  /// Whether a frame is drawn around the text.
  bool getBorder() const;
  /// Sets the colour of the text and the frame.
  void setColor(Color new_color);
  /// Sets any colour for the text and the frame; getColor() then answers its
  /// name when it is a named colour, opaque, else CUSTOM.
  void setColor(Rgba new_color);
  /// The colour of the text and the frame, or CUSTOM for one set as Rgba.
  Color getColor() const;
  /// The colour of the text and the frame as Rgba, whichever way it was set.
  Rgba getInk() const;
  /// Sets whether the value is shown after the label.
  void setDrawValue(bool new_draw_value);
  /// Whether the value is shown after the label.
  bool getDrawValue() const;

 private:
  std::string view_string;
  int value;
  bool draw_value;
  bool border;
  Color color;
  Rgba ink;
  int location;
  bool modified[VIEW_ATTRIBUTE_COUNT];
};

}  // namespace zp
