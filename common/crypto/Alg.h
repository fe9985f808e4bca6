#pragma once

#include "crypto/AlgIds.h"

namespace nimbral::crypto {

namespace internal {

// Selects an algorithm of a cipher library; {None, None} stands for no algorithm.
template <typename TAlg>
struct SAlg
{
    ECryptoLib lib = ECryptoLib::None;
    TAlg alg = TAlg::None;
};

template <typename TAlg>
constexpr bool operator==(const SAlg<TAlg>& a, const SAlg<TAlg>& b)
{
    return a.lib == b.lib && a.alg == b.alg;
}

template <typename TAlg>
constexpr bool operator!=(const SAlg<TAlg>& a, const SAlg<TAlg>& b)
{
    return !(a == b);
}

} // namespace internal

// Orders algorithm selections by algorithm first, so that the same cipher of different libraries sits together.
struct SymAlgCmp
{
    constexpr bool operator()(const internal::SAlg<ESymAlg>& a, const internal::SAlg<ESymAlg>& b) const
    {
        if (a.alg != b.alg)
            return a.alg < b.alg;
        return a.lib < b.lib;
    }
};

inline constexpr internal::SAlg<ESymAlg> kDefaultSymAlg{ECryptoLib::CryptoPP, ESymAlg::Aes256};

} // namespace nimbral::crypto
