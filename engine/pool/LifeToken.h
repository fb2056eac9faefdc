#pragma once

#include <memory>

// Lets code that calls out to an owner tell afterwards whether the object it
// works on still exists: owners may free the pool, a client or a file client
// from inside any of their events, and the code that raised the event must
// then leave without touching it.
class TLifeToken {
public:
    TLifeToken() = default;
    TLifeToken(const TLifeToken&) = delete;
    TLifeToken& operator=(const TLifeToken&) = delete;

    // Held across a call out; Alive() turns false when the object is freed.
    class TWatch {
    public:
        TWatch() = default; // watches nothing: never alive
        bool Alive() const { return !FToken.expired(); }

    private:
        friend class TLifeToken;
        explicit TWatch(const std::shared_ptr<char>& Token) : FToken(Token) {}
        std::weak_ptr<char> FToken;
    };

    TWatch Watch() const { return TWatch(FToken); }

private:
    std::shared_ptr<char> FToken = std::make_shared<char>();
};
