// The caption bar of a separate message window: "alias - status" beside the
// contact's status mark.
#pragma once

#include <QWidget>

class QLabel;

class KivCaptionView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kHeight = 25;

    explicit KivCaptionView(QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    QString caption() const;

  private:
    QLabel* text_;
};
