#pragma once
// An object's position on its path as a dialog shows it: a percentage of the path's segments in
// an edit field, dragged with the hidden pointer kept where it was pressed.
#include <cstdint>

#include "quorl/QGeometry.h"

class CEditField;
class CImElement;

class CPathPosition {
 public:
  // One pixel of horizontal motion moves this share of the path.
  static constexpr double kSharePerPixel = 0.001;

  double Position() const { return position_; }  // in segments
  void SetPosition(double segments) { position_ = segments; }
  int32_t Segments() const { return segments_; }  // knots - 1
  void SetSegments(int32_t segments) { segments_ = segments; }
  CEditField* Field() const { return field_; }
  void SetField(CEditField* field) { field_ = field; }

 private:
  double position_ = 0;
  int32_t segments_ = 0;
  CEditField* field_ = nullptr;
};

// Follows the pointer while the button stays down from `press` (desktop): each horizontal step
// moves the position and shows it, and the pointer goes back to the press point. The value
// element is lit meanwhile.
void DragPathPosition(CPathPosition& path, CImElement* value, QPoint press);
// Shows the position as a percentage ("%#.1f", 0 below 0.1, at most 100); with select the field
// is repainted with all its text selected. A path of one knot shows 0.0.
void ShowPathPosition(CPathPosition& path, bool select);
