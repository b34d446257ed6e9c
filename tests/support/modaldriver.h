#pragma once
// Drives the program's real modal dialogs from a test: an action queued with
// `when<T>()` runs inside the dialog's own event loop as soon as a modal
// widget of type T is the active one, as a person at the keyboard would act on
// it. Actions run in the order they were queued; one left unrun when the
// driver goes out of scope is a failure (the dialog it waited for never came).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

class ModalDriver {
public:
    ModalDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    }
    ~ModalDriver()
    {
        m_timer.stop();
        EXPECT_TRUE(m_actions.empty()) << m_actions.size() << " dialog(s) never shown";
    }

    template <class T> void when(std::function<void(T *)> act)
    {
        m_actions.push_back({[](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                             [act](QWidget *w) { act(qobject_cast<T *>(w)); }});
        m_timer.start();
    }

    // Presses the dialog's button of this role (accept or reject); a disabled
    // button cannot be pressed, so the dialog is rejected instead and the
    // test sees no answer.
    static void press(QWidget *dialog, QDialogButtonBox::ButtonRole role)
    {
        for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
            for (QAbstractButton *b : box->buttons()) {
                if (box->buttonRole(b) == role && b->isVisible()) {
                    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
                    if (b->isEnabled()) {
                        b->click();
                        return;
                    }
                }
            }
        }
        ADD_FAILURE() << "no button of that role";
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
    }

    // Chooses row `row` of a combo box with the keyboard, as the user does.
    static void chooseRow(QComboBox *combo, int row)
    {
        key(combo, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            key(combo, Qt::Key_Down);
    }

    static void key(QWidget *w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

private:
    void poll()
    {
        if (m_actions.empty()) {
            m_timer.stop();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !m_actions.front().fits(modal))
            return;
        // Taken off the queue first: the action may open a question of its
        // own, whose action then runs inside this one.
        const Action action = m_actions.front();
        m_actions.pop_front();
        action.run(modal);
    }

    struct Action {
        std::function<bool(QWidget *)> fits;
        std::function<void(QWidget *)> run;
    };
    QTimer m_timer;
    std::deque<Action> m_actions;
};
