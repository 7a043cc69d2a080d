#pragma once

// Spreading the work on the large sections of the project document (thousands of lot
// records, CAD entities, survey points) over the processor's cores. The sections' own
// record code runs unchanged on each element; only the order in which elements are
// visited changes, and results are always put back in element order. Internal to the
// project document library.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

namespace Velmo::ParallelWork
{

// Below this many elements a section is handled on the calling thread alone: starting
// threads would cost more than it saves.
constexpr qsizetype kMinElementsToSplit = 512;

// Runs task(i) for every i in [0, taskCount) on the calling thread and on up to
// QThread::idealThreadCount() - 1 threads of its own (never those of a shared pool, so
// a caller that itself runs on a pool thread cannot starve it), each taking the next
// task not yet taken. Returns when every task has run; the first exception a task
// threw is then rethrown (the remaining tasks are skipped).
template <typename Task> void runTasks(qsizetype taskCount, Task&& task)
{
    if (taskCount <= 0)
        return;
    const qsizetype threadCount =
        std::min<qsizetype>(taskCount, std::max(1, QThread::idealThreadCount()));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next.fetch_add(1); i < taskCount; i = next.fetch_add(1))
            task(i);
    };
    auto guarded = [&] {
        try {
            work();
        } catch (...) {
            next.store(taskCount); // the others stop after their current task
            throw;
        }
    };
    std::vector<std::future<void>> helpers;
    helpers.reserve(static_cast<size_t>(threadCount - 1));
    for (qsizetype t = 1; t < threadCount; ++t) {
        try {
            helpers.push_back(std::async(std::launch::async, guarded));
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer hands do the same work
        }
    }
    std::exception_ptr failure;
    try {
        guarded();
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void>& helper : helpers) {
        try {
            helper.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// How [0, count) is cut into contiguous ranges: a few per thread, so that uneven
// elements even out; fewer than kMinElementsToSplit elements form a single range.
struct Ranges {
    qsizetype size = 0;  // elements per range (the last may hold fewer)
    qsizetype count = 0; // number of ranges

    explicit Ranges(qsizetype elements)
    {
        if (elements <= 0)
            return;
        const qsizetype perThread = 4 * std::max(1, QThread::idealThreadCount());
        size = elements < kMinElementsToSplit
                   ? elements
                   : std::max<qsizetype>(kMinElementsToSplit / 4,
                                         (elements + perThread - 1) / perThread);
        count = (elements + size - 1) / size;
    }
};

// Runs rangeTask(range, first, last) (last excluded) for each range of [0, count), as
// runTasks does. A single range runs on the calling thread.
template <typename RangeTask> void forEachRange(qsizetype count, RangeTask&& rangeTask)
{
    const Ranges ranges(count);
    runTasks(ranges.count, [&](qsizetype r) {
        const qsizetype first = r * ranges.size;
        rangeTask(r, first, std::min(count, first + ranges.size));
    });
}

// The list of element(i) for i in [0, count), in that order. element runs on several
// threads at once and must only read what it shares with the others.
template <typename T, typename Element> QList<T> mapElements(qsizetype count, Element&& element)
{
    const Ranges ranges(count);
    std::vector<QList<T>> parts(static_cast<size_t>(ranges.count));
    forEachRange(count, [&](qsizetype r, qsizetype first, qsizetype last) {
        QList<T>& part = parts[static_cast<size_t>(r)];
        part.reserve(last - first);
        for (qsizetype i = first; i < last; ++i)
            part.append(element(i));
    });
    if (parts.size() == 1)
        return std::move(parts.front());
    QList<T> list;
    list.reserve(count);
    for (QList<T>& part : parts)
        for (T& value : part)
            list.append(std::move(value));
    return list;
}

// The array of record(i) for i in [0, count), in that order, the records composed as
// mapElements composes its elements.
template <typename Record> QJsonArray composeArray(qsizetype count, Record&& record)
{
    const QList<QJsonObject> records = mapElements<QJsonObject>(count, record);
    QJsonArray array;
    for (const QJsonObject& r : records)
        array.append(r);
    return array;
}

} // namespace Velmo::ParallelWork
