#pragma once

#include "ScriptedMessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Modal windows run their own event loop: a test scripts what happens inside
// one before the action that opens it.
class ModalSteps
{
public:
    explicit ModalSteps(ScriptedMessageBoxes &boxes) : m_boxes(boxes) {}

    // Runs `step` on the next modal window that shows (not the one active
    // now), inside its event loop. The step ends by closing the window; one
    // that is still open after it, or after a failed check, is abandoned
    // (rejected, or cancelled with Yes to the discard question), so a failing
    // test does not hang.
    void onNextModal(std::function<void(QWidget *)> step)
    {
        QPointer<QWidget> before = QApplication::activeModalWidget();
        auto *timer = new QTimer(&m_owner);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, before, started, step] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != before && modal->isVisible()) {
                timer->stop();
                timer->deleteLater();
                QPointer<QWidget> guard(modal);
                QApplication::setActiveWindow(modal);
                if (!QTest::qWaitForWindowActive(modal))
                    QTest::qFail("the modal window did not become active", __FILE__, __LINE__);
                else
                    step(modal);
                if (guard && guard->isVisible()) {
                    if (!QTest::currentTestFailed())
                        QTest::qFail("the modal window is still open after its step", __FILE__, __LINE__);
                    abandon(guard);
                }
                return;
            }
            if (started->elapsed() > 10000) {
                timer->stop();
                timer->deleteLater();
                QTest::qFail("no modal window showed", __FILE__, __LINE__);
            }
        });
        timer->start(10);
    }

    void abandon(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
            return;
        }
        if (auto *cancel = modal->findChild<QPushButton *>(QStringLiteral("Button2"))) {
            m_boxes.answerYes();
            cancel->click();
        }
    }

private:
    ScriptedMessageBoxes &m_boxes;
    QObject m_owner;
};
