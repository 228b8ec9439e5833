#pragma once

// AddRef and Release for the module's own implementations of a
// reference-counted interface (the gallery's sample server, the fakes of
// tests and benchmarks): one reference for the creator, the object deleting
// itself when the last one goes.

#include <atomic>
#include <cstdint>

namespace cv::krn {

template <typename Interface>
class RefObject : public Interface
{
public:
    RefObject(const RefObject &) = delete;
    RefObject &operator=(const RefObject &) = delete;

    std::uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    std::uint32_t References() const { return m_refs.load(); }

protected:
    RefObject() = default;
    virtual ~RefObject() = default;

private:
    std::atomic<std::uint32_t> m_refs{1};
};

} // namespace cv::krn
