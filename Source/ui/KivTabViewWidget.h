// Draws the shared message window's tab strip (KivTabView) and passes clicks
// on: a click selects a tab, its cross closes it, the button at the right
// lists the tabs that do not fit.
#pragma once

#include <QWidget>

class KivMessageWindowController;
class KivTabView;
class KivTabViewItem;
class QToolButton;

class KivTabViewWidget : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kHeight = 24;

    KivTabViewWidget(KivMessageWindowController& window, QWidget* parent = nullptr);

    // The width the strip gives a title.
    int titleWidth(const QString& title) const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect closeRect(const QRect& tab) const;
    void refresh();
    void buttonRestItemsPressed();

    KivMessageWindowController& window_;
    KivTabView& tabs_;
    QToolButton* rest_;
};
