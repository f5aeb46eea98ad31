// The name of a case of a parameterised test: the name field of its row,
// as the last argument of INSTANTIATE_TEST_SUITE_P.
#ifndef CLOTHOID_TESTS_BY_NAME_H
#define CLOTHOID_TESTS_BY_NAME_H

#include <gtest/gtest.h>

#include <string>

struct by_name {
    template <class T>
    std::string operator()(const testing::TestParamInfo<T>& info) const
    {
        return std::string(info.param.name);
    }
};

#endif
