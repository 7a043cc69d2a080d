#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace Velmo
{

// A per-user protected store for credentials (the user's own map service key), kept
// out of the configuration files. Implementations answer synchronously; all calls run
// on the GUI thread.
class SecretStore
{
public:
    virtual ~SecretStore();

    // True while a protected store answers. Once false, callers keep secrets in memory
    // only and tell the user (AppConfig::secretStorageNotice()).
    virtual bool available() = 0;
    // The stored secret; an empty string when nothing is stored under `name`;
    // std::nullopt when the store did not answer (it then reports unavailable).
    virtual std::optional<QString> read(const QString& name) = 0;
    // Stores `secret` under `name`, or removes the entry for an empty secret. False
    // when the store did not answer.
    virtual bool write(const QString& name, const QString& secret) = 0;
};

// Secrets held in memory only. `answers` false models a desktop without a secret
// service: every call fails and available() is false.
class MemorySecretStore final : public SecretStore
{
public:
    explicit MemorySecretStore(bool answers = true) : m_answers(answers) {}

    bool available() override { return m_answers; }
    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& secret) override;

    // What is stored, for checks in tests; nothing when the store does not answer.
    const QHash<QString, QString>& entries() const { return m_entries; }

private:
    bool m_answers;
    QHash<QString, QString> m_entries;
};

// The desktop's secret service through QtKeychain (Secret Service / KWallet on Linux).
// Its jobs are asynchronous: each call runs one job in a local event loop and gives up
// after `timeoutMs`. A missing backend, an access error, a time-out or a missing
// application object count as "no service": available() turns false for good, so the
// program does not wait for a dead service again.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Velmaroscan Pro"),
                                 int timeoutMs = 5000);

    bool available() override;
    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& secret) override;

private:
    QString m_service;
    int m_timeoutMs;
    bool m_failed = false;
};

} // namespace Velmo
