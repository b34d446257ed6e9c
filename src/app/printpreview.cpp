#include "printpreview.h"

#include "common/dialogs.h"
#include "page/recipepage.h"
#include "widgets/pageprinter.h"

#include <QPrinter>

namespace {

// The print command asks for the printer first; in the preview the printer
// is the preview's own (and, for its print button, the one its print dialog
// set up), so that question is answered yes. Everything else goes on to the
// window's dialogs.
class PrinterChosen : public Dialogs {
public:
    explicit PrinterChosen(Dialogs &dialogs) : m_dialogs(dialogs) {}
    MessageResult message(MessageKind kind, const QString &text, MessageButtons buttons) override
    {
        return m_dialogs.message(kind, text, buttons);
    }
    std::optional<TColor> chooseColour(TColor initial, const QList<TColor> &customColours) override
    {
        return m_dialogs.chooseColour(initial, customColours);
    }
    std::optional<FontSpec> chooseFont(const FontSpec &initial) override { return m_dialogs.chooseFont(initial); }
    std::optional<FileChoice> openFile(const QString &filter, int filterIndex) override
    {
        return m_dialogs.openFile(filter, filterIndex);
    }
    std::optional<FileChoice> openPicture(const QString &filter, int filterIndex) override
    {
        return m_dialogs.openPicture(filter, filterIndex);
    }
    std::optional<FileChoice> saveFile(const QString &filter, int filterIndex, const QString &proposedName) override
    {
        return m_dialogs.saveFile(filter, filterIndex, proposedName);
    }
    bool print(QPrinter &) override { return true; }
    QWidget *parentWidget() const override { return m_dialogs.parentWidget(); }
    void showModal(QDialog &dialog) override { m_dialogs.showModal(dialog); }

private:
    Dialogs &m_dialogs;
};

} // namespace

void ShowPrintPreview(RecipePage &page, Dialogs &dialogs)
{
    QPrinter printer(QPrinter::HighResolution);
    dialogs.printPreview(printer, [&page, &dialogs](QPrinter &target) {
        PrinterChosen chosen(dialogs);
        PagePrinter(page, chosen).PRINTRECIPE(target);
    });
}
