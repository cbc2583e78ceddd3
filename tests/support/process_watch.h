#pragma once

#include <QList>

// Whether processes a test started are still there: for checking that a run
// given up leaves nothing of itself behind.

// True while a process of that id runs; a zombie has ended.
bool processRuns(qint64 pid);

// Waits, at most a generous while, until none of the processes runs, and
// gives the ids still running then.
QList<qint64> processesOutlivingTheWait(const QList<qint64>& pids);

// Kills the processes a test started and found still running, so a failed
// check leaves nothing behind to pile up run after run.
void killLeftovers(const QList<qint64>& pids);
