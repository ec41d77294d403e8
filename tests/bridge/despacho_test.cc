#include "bridge/despacho.h"

#include <gtest/gtest.h>

TEST(Despacho, Provisional) { EXPECT_EQ(orvesta::kOrdenes.size(), 20u); }
