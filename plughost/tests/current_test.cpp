// The request in progress is put back when its scope ends, also by an
// exception, so that no host callback reaches a request that is over.
#include <stdexcept>

#include <gtest/gtest.h>

#include "current.h"

namespace {

struct CRequestProbe {
    int m_id;
};

}  // namespace

TEST(CurrentTest, NestedScopesPutBackTheOuterRequest)
{
    CRequestProbe outer{1}, inner{2};
    EXPECT_EQ(CCurrent<CRequestProbe>::Get(), nullptr);
    {
        CCurrent<CRequestProbe> first(outer);
        {
            CCurrent<CRequestProbe> second(inner);
            EXPECT_EQ(CCurrent<CRequestProbe>::Get(), &inner);
        }
        EXPECT_EQ(CCurrent<CRequestProbe>::Get(), &outer);
    }
    EXPECT_EQ(CCurrent<CRequestProbe>::Get(), nullptr);
}

TEST(CurrentTest, AnExceptionEndsTheRequest)
{
    CRequestProbe request{1};
    try {
        CCurrent<CRequestProbe> current(request);
        throw std::runtime_error("a plug-in call failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(CCurrent<CRequestProbe>::Get(), nullptr);
}
