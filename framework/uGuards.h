#pragma once
// Small scope helpers shared by screens and services.

// Sets a flag for one scope and clears it again, also when an error leaves the scope
// (re-entry guards, "updating controls" flags).
class TFlagGuard {
public:
    explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
};
