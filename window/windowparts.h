#pragma once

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

} // namespace WindowParts
