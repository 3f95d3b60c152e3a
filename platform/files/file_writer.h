// SPDX-License-Identifier: Apache-2.0
// Writes whole files on threads of their own while the caller goes on with the
// next: the caller hands over a name and what fills the file's bytes, the
// threads fill a buffer they reuse file after file, create the file and write
// it. A file that fails is kept by its number and errno, for the caller to
// tell when it asks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/byte_buffer.h"

namespace vta {

class FileWriter {
public:
    // write_out: the files will outlive the run (an export keeps them), so
    // their write-out to the disk starts as each is written, and a later sync
    // finds little left to do. Without threads to be had, write writes at once.
    // written, when given, is called for each file written whole, with its
    // number, on the thread that wrote it.
    using Written = std::function<void(std::size_t number)>;
    explicit FileWriter(bool write_out, Written written = {});
    // Waits for the files under way.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Creates path (as the file system names it), or empties the file there,
    // with the bytes fill puts in the buffer it is given, as the file numbered
    // `number`; fill runs on a writing thread. Waits while the threads are far
    // behind, so that what waits to be written stays little.
    using Fill = std::function<void(ByteBuffer&)>;
    void write(std::size_t number, std::string path, Fill fill);

    // Whether a file failed so far; it does not wait.
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    struct Failure {
        std::size_t number;
        int errnum;
    };
    // Waits until every file handed over is written; those that failed since
    // the last wait, by number.
    std::vector<Failure> wait();

private:
    struct File {
        std::size_t number;
        std::string path;
        Fill fill;
    };
    void run();
    // Fills buffer and writes it: 0, or the errno of the step that failed.
    int write_file(const File& file, ByteBuffer& buffer) const;
    // A buffer a written file gave back, or a new one.
    ByteBuffer take_buffer();
    void done(const File& file, ByteBuffer buffer, int errnum);

    const bool write_out_;
    const Written written_;
    std::mutex mutex_;
    std::condition_variable work_;      // a file waits, or the writer ends
    std::condition_variable finished_;  // a file was written
    std::deque<File> waiting_;
    std::vector<ByteBuffer> free_;
    std::size_t under_way_ = 0;  // waiting or being written
    int writing_ = 0;            // threads writing a file
    std::vector<Failure> failures_;
    std::atomic<bool> failed_ = false;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vta
