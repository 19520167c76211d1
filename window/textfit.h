#pragma once

class TFormVelmora;

// Keeps the window's texts whole whatever the font and the screen scale:
// the fixed sizes of the window were made for a smaller font than most
// systems give today.
namespace TextFit {

void attach(TFormVelmora *form);

} // namespace TextFit
