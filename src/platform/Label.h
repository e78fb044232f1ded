#pragma once

#include <QLabel>
#include <QString>

namespace platform {

// A one-line text label. Its text is kept exactly as given; a trailing line break is not drawn.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString &text = QString(), QWidget *parent = nullptr);

    QString Text() const { return m_text; }
    void SetText(const QString &text);
    bool Bold() const { return font().bold(); }
    void SetBold(bool bold);
    void SetTextSize(double points);

signals:
    void MouseEnter();
    void MouseExit();
    void MouseDown(int x, int y);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_text;
};

} // namespace platform
