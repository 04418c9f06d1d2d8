#pragma once

#include <string_view>

#include "image/progress.h"
#include "image/working_image.h"
#include "ops/page/page_picture.h"

namespace gradbin {

inline constexpr std::string_view kBordersCaption = "Прибрати темні краї";

// The typical stroke width of the dark pixels: the median length of their
// horizontal and vertical runs no longer than an eighth of the page's
// shorter side (text has many short runs, a border few long ones); 1 when
// there are none.
int typicalStrokeWidth(const BytePlane& dark);

// The dark borders of a page, given its dark pixels (darkMask): the dark
// that holds a wide square where it reaches the edge (less a stroke along
// its inner edge), and along each side the dark outside the border's
// fitted inner edge (fittedBorderEdge). Ink glued to a border is cut off
// where that edge runs: what lies inside the fitted edge is kept, and so
// is a piece outside it but within its narrow bulges (ink glued along the
// edge) that touches the ink inside.
BytePlane darkBorders(const BytePlane& dark);

// The step `borders`: makes the dark borders of the picture in work the
// colour of its paper (white on a black-and-white page). Text that touches
// no border is left alone. Nothing changes when there is no border or when
// a progress report cancels the step.
void RemoveDarkBorders(WorkingImage& image, const ProgressFn& progress);

}  // namespace gradbin
