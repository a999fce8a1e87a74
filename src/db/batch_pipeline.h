#pragma once

// Rows received on one thread and decoded on another: the receiving thread hands over batches, a
// thread of their own decodes them in order while the next ones come. A few batches at most wait,
// and decoded batches come back emptied with their memory for the next ones. After the first
// decoding failure the remaining batches are dropped, so the receiver can drain its answer.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace db::pg {

template <typename Batch>
class BatchPipeline {
public:
    BatchPipeline(std::size_t batchesWaiting, std::function<void(Batch &)> decode)
        : m_batchesWaiting(batchesWaiting), m_decode(std::move(decode)), m_decoder([this] { run(); })
    {
    }
    // the decoder ends with the rows, however the receiving thread leaves
    ~BatchPipeline() { finish(); }
    BatchPipeline(const BatchPipeline &) = delete;
    BatchPipeline &operator=(const BatchPipeline &) = delete;

    // Hands the batch over (waiting while the queue is full) and leaves in its place an emptied
    // decoded batch, or a new one when none has come back yet.
    void pass(Batch &batch)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_waiting.size() < m_batchesWaiting; });
        m_waiting.push_back(std::move(batch));
        batch = Batch();
        if (!m_spare.empty()) {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
        hold.unlock();
        m_changed.notify_all();
    }

    // Nothing more comes: waits until every batch handed over is decoded (or dropped).
    void finish()
    {
        if (!m_decoder.joinable())
            return;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_ended = true;
        }
        m_changed.notify_all();
        m_decoder.join();
    }

    // A batch failed to decode; the later ones are dropped.
    bool failed() const { return m_failed; }
    // The first decoding failure, once finish() has returned.
    std::exception_ptr failure() const { return m_failure; }

private:
    void run()
    {
        for (;;) {
            Batch batch;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_changed.wait(hold, [this] { return m_ended || !m_waiting.empty(); });
                if (m_waiting.empty())
                    return;
                batch = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            if (!m_failed) {
                try {
                    m_decode(batch);
                } catch (...) {
                    const std::lock_guard<std::mutex> hold(m_lock);
                    m_failure = std::current_exception();
                    m_failed = true;
                }
            }
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                batch.clear();
                m_spare.push_back(std::move(batch));
            }
            m_changed.notify_all();
        }
    }

    const std::size_t m_batchesWaiting;
    const std::function<void(Batch &)> m_decode;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Batch> m_waiting;
    std::vector<Batch> m_spare;
    bool m_ended = false;
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_failure;
    std::thread m_decoder; // last: started once everything it reads is made
};

} // namespace db::pg
