#include "app/services/SecretStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace Velmo
{

SecretStore::~SecretStore() = default;

std::optional<QString> MemorySecretStore::read(const QString& name)
{
    if (!m_answers)
        return std::nullopt;
    return m_entries.value(name);
}

bool MemorySecretStore::write(const QString& name, const QString& secret)
{
    if (!m_answers)
        return false;
    if (secret.isEmpty())
        m_entries.remove(name);
    else
        m_entries.insert(name, secret);
    return true;
}

namespace
{

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString secret;
};

// Runs one keychain job to its end in a local event loop, or gives up after
// `timeoutMs`. The job deletes itself when it finishes, also after a time-out, so the
// outcome is shared with the slot rather than kept on this stack frame.
std::shared_ptr<JobOutcome> runJob(QKeychain::Job* job, int timeoutMs)
{
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    const QMetaObject::Connection connection =
        QObject::connect(job, &QKeychain::Job::finished, job, [outcome, &loop](QKeychain::Job* j) {
            if (outcome->finished)
                return;
            outcome->finished = true;
            outcome->error = j->error();
            outcome->errorText = j->errorString();
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                outcome->secret = reader->textData();
            loop.quit();
        });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // After a time-out the job may still finish later; its slot must not reach this
    // frame's loop any more.
    if (!outcome->finished)
        QObject::disconnect(connection);
    return outcome;
}

bool canRunJobs()
{
    // A local event loop needs the application object, and the jobs talk to the
    // secret service through the GUI thread's event dispatcher.
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{
}

bool KeychainSecretStore::available()
{
    if (m_failed)
        return false;
    if (!canRunJobs()) {
        m_failed = true;
        return false;
    }
    return true;
}

std::optional<QString> KeychainSecretStore::read(const QString& name)
{
    if (!available())
        return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    const auto outcome = runJob(job, m_timeoutMs);
    if (outcome->finished && outcome->error == QKeychain::NoError)
        return outcome->secret;
    if (outcome->finished && outcome->error == QKeychain::EntryNotFound)
        return QString();
    m_failed = true;
    qWarning().noquote() << "[AppConfig] Almacén seguro de claves no disponible:"
                         << (outcome->finished ? outcome->errorText
                                               : QStringLiteral("sin respuesta"));
    return std::nullopt;
}

bool KeychainSecretStore::write(const QString& name, const QString& secret)
{
    if (!available())
        return false;
    QKeychain::Job* job = nullptr;
    if (secret.isEmpty()) {
        auto* remover = new QKeychain::DeletePasswordJob(m_service);
        remover->setKey(name);
        job = remover;
    } else {
        auto* writer = new QKeychain::WritePasswordJob(m_service);
        writer->setKey(name);
        writer->setTextData(secret);
        job = writer;
    }
    const auto outcome = runJob(job, m_timeoutMs);
    if (outcome->finished && (outcome->error == QKeychain::NoError ||
                              (secret.isEmpty() && outcome->error == QKeychain::EntryNotFound)))
        return true;
    m_failed = true;
    qWarning().noquote() << "[AppConfig] Almacén seguro de claves no disponible:"
                         << (outcome->finished ? outcome->errorText
                                               : QStringLiteral("sin respuesta"));
    return false;
}

} // namespace Velmo
