#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// SHA-256 in pieces through OpenSSL, which uses the processor's SHA
// instructions: every document is hashed on each add, open and check, at
// about ten times the speed of QCryptographicHash.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qint64 size);
    // Lower-case hex; the object is spent.
    QString hex();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
