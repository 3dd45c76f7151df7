// The about window: the icon, the name, the version and build, and a line
// about the program.
#pragma once

#include <QDialog>

#include "KivTextLookup.h"

class KivAboutWindow : public QDialog {
    Q_OBJECT

  public:
    KivAboutWindow(KivTextLookup text, const QString& version, const QString& build,
                   QWidget* parent = nullptr);
};
