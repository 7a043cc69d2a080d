#include "model/Uuid.h"

#include <QRandomGenerator>

#include <cstring>
#include <random>

namespace Velmo
{

QUuid fastRandomUuid()
{
    thread_local std::mt19937_64 generator = [] {
        std::seed_seq seed{
            QRandomGenerator::system()->generate(), QRandomGenerator::system()->generate(),
            QRandomGenerator::system()->generate(), QRandomGenerator::system()->generate()};
        return std::mt19937_64(seed);
    }();
    quint64 words[2] = {generator(), generator()};
    unsigned char bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

QString newUuidText()
{
    return uuidText(fastRandomUuid());
}

} // namespace Velmo
