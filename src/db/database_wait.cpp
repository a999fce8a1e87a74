// How the user-interface thread waits for the database thread: a local event loop that repaints
// and runs timers while the operator's input is thrown away, and the question that stops a search.

#include "db/database.h"

#include "db/input_gate.h"
#include "db/worker.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QSemaphore>
#include <QTimer>
#include <atomic>

namespace db {

namespace {

StoppableSearch *g_search = nullptr;
// The database the user-interface thread waits for now (the innermost wait).
Database *g_waiting = nullptr;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Installed on the application while the user-interface thread waits: the operator's input is
// dropped where it arrives. Escape and a window's close request ask to stop the open search.
class InputGate : public QObject {
public:
    InputGate()
    {
        m_retry.setInterval(250);
        QObject::connect(&m_retry, &QTimer::timeout, this, [this] {
            // a statement of several round trips may take the first cancel between two of them;
            // a server that does not answer the cancel loses the connection after five seconds
            ++m_retries;
            if (g_waiting && m_retries <= 20)
                g_waiting->cancelRunning(m_retries == 20);
        });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputGate() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_asking)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Close) {
            // a close request of the window system comes to the window; a close made by the
            // program (a widget's close()) is not the operator's
            if (!watched->isWindowType())
                return false;
            event->ignore();
            askToStop();
            return true;
        }
        if (!isInput(type))
            return false;
        if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            askToStop();
        return true;
    }

private:
    void askToStop()
    {
        StoppableSearch *search = StoppableSearch::current();
        if (!search || search->stopped())
            return;
        m_asking = true;
        const QPointer<InputGate> alive(this);
        const bool yes = platform::askYesNo(QStringLiteral("Opriti cautarea?"));
        if (!alive)
            return;
        m_asking = false;
        if (!yes || search != StoppableSearch::current())
            return;
        search->stop();
        if (g_waiting)
            g_waiting->cancelRunning(false);
        m_retries = 0;
        m_retry.start();
    }

    QTimer m_retry;
    int m_retries = 0;
    bool m_asking = false;
};

InputGate *g_gate = nullptr;

} // namespace

DropInput::DropInput()
{
    if (!g_gate && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        g_gate = new InputGate;
        m_owner = true;
    }
}

DropInput::~DropInput()
{
    if (m_owner) {
        delete g_gate;
        g_gate = nullptr;
    }
}

void dropPendingInput()
{
    const DropInput dropInput;
    QCoreApplication::processEvents();
}

StoppableSearch::StoppableSearch() : m_outer(g_search)
{
    g_search = this;
}

StoppableSearch::~StoppableSearch()
{
    g_search = m_outer;
}

StoppableSearch *StoppableSearch::current()
{
    return g_search;
}

void Database::run(const std::function<void()> &task)
{
    if (!m_thread.isRunning())
        throw DbError(QStringLiteral("Conexiunile la baza de date sunt inchise"));
    if (QThread::currentThread() == &m_thread) {
        task();
        return;
    }
    const bool onUiThread = QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    StoppableSearch *search = onUiThread ? StoppableSearch::current() : nullptr;
    if (search && search->stopped())
        throw SearchStopped();

    struct State {
        std::atomic<bool> done{false};
        std::exception_ptr error;
        QSemaphore finished;
    };
    auto state = std::make_shared<State>();
    QEventLoop loop;
    QEventLoop *loopPtr = &loop;

    if (++m_busy == 1)
        emit busyChanged(true);
    QMetaObject::invokeMethod(
        m_worker,
        [task, state, loopPtr, onUiThread] {
            try {
                task();
            } catch (...) {
                state->error = std::current_exception();
            }
            state->done = true;
            // The caller's loop lives until the semaphore is released: the quit is posted first.
            // A caller that saw the statement done without waiting returns on the release and its
            // loop takes the unread quit with it; released first, the loop could be gone (and its
            // stack reused) while the quit is being posted to it.
            if (onUiThread)
                QMetaObject::invokeMethod(loopPtr, "quit", Qt::QueuedConnection);
            state->finished.release();
        },
        Qt::QueuedConnection);

    if (onUiThread) {
        const DropInput dropInput;
        Database *const outer = g_waiting;
        g_waiting = this;
        while (!state->done)
            loop.exec();
        g_waiting = outer;
    }
    state->finished.acquire();
    if (--m_busy == 0)
        emit busyChanged(false);
    const QStringList notices = takeNotices();
    if (search && search->stopped())
        throw SearchStopped();
    if (onUiThread)
        for (const QString &notice : notices)
            platform::messages().show(notice, platform::MessageKind::Warning);
    if (state->error)
        std::rethrow_exception(state->error);
}

} // namespace db
