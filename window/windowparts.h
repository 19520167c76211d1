#pragma once

#include <QFont>
#include <QLinearGradient>
#include <QString>

class QFrame;
class QWidget;

// Pieces the analysis window and its detail window are both made of.
namespace WindowParts {

// A panel with a raised border.
QFrame *raisedPanel(const QString &name, QWidget *parent);
// The charts' background: white at the top to a light grey-blue below.
QLinearGradient chartGradient();
// "MS Sans Serif" at 8 points, the windows' font on Windows (11 pixels at
// 96 dots per inch), where the system substitutes a font for it elsewhere.
QFont windowFont();

} // namespace WindowParts
