#pragma once
// The recipe list from the keyboard. The highlighted row is the list's
// selected row (SELINDEX, drawn in the selection colour): Up and Down move
// it by one row, Page Up and Page Down by a panel of rows, Home and End to
// the first and the last recipe, each time scrolling it into view; Enter
// opens it as a click on it does. Down in the search entry goes on into the
// list, highlighting its first shown row when none is.
#include <QObject>

class QLineEdit;
class RecipeList;

class RecipeListKeys : public QObject {
    Q_OBJECT
public:
    // Makes the list picture take the keyboard focus (by Tab or a click).
    explicit RecipeListKeys(RecipeList &list, QLineEdit *searchEdit = nullptr);

    // Handles a key pressed on the list; false for a key it does not use.
    bool keyPress(int key);

    // The rows the list panel shows whole, at least one.
    qint32 wholeRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void highlight(qint32 row);
    void scrollIntoView(qint32 row);

    RecipeList &m_list;
    QLineEdit *m_searchEdit;
};
