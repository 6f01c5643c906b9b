#pragma once

#include "ui/widgets/Prompter.h"

// Nobody answers in a benchmark: messages are dropped, a confirmation is
// given, and unsaved changes are discarded.
class SilentPrompter : public Prompter {
public:
    void message(Icon, const QString &, const QString &) override {}
    Answer confirm(const QString &, const QString &) override { return Answer::Ok; }
    Answer storeOrDiscard(const QString &, const QString &) override { return Answer::Discard; }
};
