// How persistent objects get their ids: random, from a name, from a path,
// and the legacy derivation that older songs refer to.
#include "model/guid.h"
#include "model/legacy_hash.h"
#include "model/object.h"

#include <random>

namespace Application {

namespace {

constexpr std::uint64_t nameHashSeed = 10007;

uuid candidateFromHash(std::uint64_t hash)
{
    uuid id {};
    for (int i = 0; i < 8; ++i)
        id.data[i] = static_cast<unsigned char>(hash >> (8 * i));
    return id;
}

} // namespace

// Counts byte 8 up while the candidate is taken; once a byte reaches 255 the
// next byte counts instead, up to byte 15, after which the candidate is
// returned as it is.
static uuid bumpPastTakenIds(uuid candidate, bool (*isTaken)(const uuid&))
{
    int i = 8;
    for (;;)
    {
        const bool taken = isTaken(candidate);
        if (candidate.data[i] == 255)
        {
            if (++i > 15)
                return candidate;
            continue;
        }
        if (!taken)
            return candidate;
        ++candidate.data[i];
    }
}

uuid Object::genRandomId()
{
    // Object ids come from a generator of their own, apart from qv::guid's.
    thread_local std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<unsigned long long> distribution;
    const auto low = distribution(generator);
    const auto high = distribution(generator);
    return qv::guid::makeVersion4(low, high);
}

uuid Object::genIdFromName(const std::string& name)
{
    std::uint64_t h = nameHashSeed;
    for (const char c : name)
        h = h * 127 + static_cast<unsigned char>(c);
    return bumpPastTakenIds(candidateFromHash(h), &Object::isRegistered_);
}

uuid Object::genOldIdFromName(const std::string& name)
{
    return bumpPastTakenIds(candidateFromHash(Utility::legacyStringHash(name)), &Object::isRegistered_);
}

uuid Object::genIdFromUrl(const Object* parent, const std::string& name)
{
    return genIdFromName((parent != nullptr ? parent->url() : std::string()) + "/" + name);
}

} // namespace Application
