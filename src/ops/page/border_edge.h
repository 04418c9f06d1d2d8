#pragma once

#include <vector>

namespace gradbin {

// The inner edge of a dark border along one side of a page, fitted to the
// runs of dark pixels that start at that side: runs[i] is how far the dark
// reaches in from the side along line i (a row for the left and right
// sides, a column for the top and bottom).
//
// A border's own edge is about as smooth everywhere along a stretch of it:
// from line to line it moves by no more than it usually does there (three
// steps in four do not exceed that). Where the runs jump by more, something
// else meets the border: ink glued to it (the runs jump out and later come
// back) or a gap across it (they jump in and come back). Going along the
// side, the edge follows the runs while they move smoothly; at a jump it
// holds its level until the runs come back to that level exactly. A smooth
// stretch of `anchorLength` lines is the border's own edge whatever came
// before it (which also starts the edge at either end of the side). Lines
// held over going both ways get the edge drawn straight across them, from
// the line before to the line after; across a step (ends farther apart than
// a pixel a line) the edge stays at the nearer of the two levels.
//
// Returns the fitted edge line by line. Across a gap it reaches further in
// than the runs; a caller that takes only dark pixels limits it to them.
std::vector<int> fittedBorderEdge(const std::vector<int>& runs, int anchorLength);

// The edge with every stretch that reaches further in than the lines
// around it over fewer than `length` lines cut down to them: the opening of
// the edge, as a function of the line, by a segment of `length` lines.
std::vector<int> openedEdge(const std::vector<int>& edge, int length);

}  // namespace gradbin
