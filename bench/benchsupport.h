#pragma once
// Small pieces the benchmark programs share: dialogs that answer every
// question with Yes, and a counter of paint events.
#include "common/dialogs.h"

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace bench {

// Counts the paint events a widget receives, so that a figure that claims to
// include painting can check that something was painted.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

class YesDialogs : public Dialogs {
public:
    // The texts of the error boxes shown so far.
    QStringList errors;

    MessageResult message(MessageKind kind, const QString &text, MessageButtons buttons) override
    {
        if (kind == MessageKind::Error)
            errors << text;
        return buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
    }
    std::optional<TColor> chooseColour(TColor, const QList<TColor> &) override { return std::nullopt; }
    std::optional<FontSpec> chooseFont(const FontSpec &) override { return std::nullopt; }
    std::optional<FileChoice> openFile(const QString &, int) override { return std::nullopt; }
    std::optional<FileChoice> openPicture(const QString &, int) override { return std::nullopt; }
    std::optional<FileChoice> saveFile(const QString &, int, const QString &) override { return std::nullopt; }
    bool print(QPrinter &) override { return false; }

    // What the benchmark does with one of the program's own dialogs; without
    // it the dialog is not shown at all.
    std::function<void(QDialog &)> onModal;
    void showModal(QDialog &dialog) override
    {
        if (onModal)
            onModal(dialog);
    }
};

} // namespace bench
