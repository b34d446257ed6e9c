/*
 * Declares the Qt-backed Dialogs. It holds only a parent widget pointer, which it does not own and
 * which every dialog is parented to. setParentWidget lets the window be attached after
 * construction, and QtNameFilters is exported for the filter conversion the file dialogs use.
 */
#pragma once
#include "dialogs.h"

// The real dialogs, parented to the main window.
class QtDialogs : public Dialogs {
public:
    // A null parent leaves the dialogs without a parent window until setParentWidget supplies one.
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    MessageResult message(MessageKind kind, const QString &text, MessageButtons buttons) override;
    std::optional<TColor> chooseColour(TColor initial, const QList<TColor> &customColours) override;
    std::optional<FontSpec> chooseFont(const FontSpec &initial) override;
    std::optional<FileChoice> openFile(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> openPicture(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> saveFile(const QString &filter, int filterIndex, const QString &proposedName) override;
    bool print(QPrinter &printer) override;
    QWidget *parentWidget() const override { return m_parent; }

private:
    QWidget *m_parent;
};

// Turns "caption|*.a|caption|*.b" into Qt's name filters.
QStringList QtNameFilters(const QString &filter);
