// A game object fixed to the window rather than the world: a label, optionally
// followed by a value and framed by a border, at one of nine standard places.
// Created with `new` and owned by the world manager like any object.
#pragma once

#include <string>

#include <zephel/graphics/Color.h>
#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>

namespace zp {

// The nine standard places; a location of -1 means none applies.
enum Location {
  TOP_LEFT = 0,
  TOP_CENTER,
  TOP_RIGHT,
  CENTER_LEFT,
  CENTER_CENTER,
  CENTER_RIGHT,
  BOTTOM_LEFT,
  BOTTOM_CENTER,
  BOTTOM_RIGHT,
};

// Indexes of the view attributes' modified flags.
enum ViewAttribute {
  VIEW_STRING = 0,
  VALUE,
  BORDER,
  COLOR,
  LOCATION,
  DRAW_VALUE,
};

inline constexpr int VIEW_ATTRIBUTE_COUNT = 6;

class ViewObject : public Object {
 public:
  // Spectral, at the top altitude, at TOP_CENTER; registered for "zp-view".
  ViewObject();
  ~ViewObject() override;

  // The position is in view cells. Moving it forgets the standard place.
  int setPosition(Vector new_position) override;
  // Takes "zp-view" events whose tag is the view string; 1 for those.
  int eventHandler(const Event* p_event) override;
  // The text centred on the position, and the border around it.
  int draw() override;

  // The object's attributes, then the six view attributes, chosen and marked
  // written by the same rules.
  std::string serialize(std::string selection) override;
  // The object's attributes, then the view attributes present. Always 0.
  int deserialize(std::string text) override;

  using Object::isModified;
  // The view flags first (logged at level 10), then the object's own.
  bool isModified() const override;
  // Whether the view attribute changed since it was last written; a subclass
  // may decide otherwise, and serialize and isModified() follow its answer.
  virtual bool isModified(ViewAttribute attribute) const;

  // Out-of-range locations are logged and ignored.
  void setLocation(int new_location);
  int getLocation() const;

  void setViewString(std::string new_view_string);
  std::string getViewString() const;
  void setValue(int new_value);
  int getValue() const;
  // The standard rows depend on the border, so a standard place is re-applied.
  void setBorder(bool new_border);
  bool getBorder() const;
  void setColor(Color new_color);
  Color getColor() const;
  void setDrawValue(bool new_draw_value);
  bool getDrawValue() const;

 private:
  std::string view_string;
  int value;
  bool draw_value;
  bool border;
  Color color;
  int location;
  bool modified[VIEW_ATTRIBUTE_COUNT];
};

}  // namespace zp
