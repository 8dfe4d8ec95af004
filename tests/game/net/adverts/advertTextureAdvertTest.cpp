// The base advert screen, which has no cell of its own: its update's cell flag is clear, and
// a received update with the flag set is a packet error, since the screen cannot tell where
// a cell's part would end.
#include "game/net/adverts/advertTextureAdvert.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"

#include <gtest/gtest.h>

TEST(AdvertTextureAdvertTest, AScreenWithoutACellRefusesACellsPart) {
    for (bool cellFlag : {false, true}) {
        SCOPED_TRACE(cellFlag ? "flag set" : "flag clear");
        AdvertTextureAdvert server;
        U8 buffer[256] = {};
        BitStream out(buffer, sizeof(buffer));
        server.packUpdate(nullptr, ~0u, &out);
        // The screen writes the flag clear as its last bit.
        ASSERT_FALSE(buffer[(out.getBitPosition() - 1) / 8] &
                     (1 << ((out.getBitPosition() - 1) % 8)));
        if (cellFlag) {
            out.setBitPosition(out.getBitPosition() - 1);
            out.writeBool(true);
        }
        AdvertTextureAdvert ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        BitStream in(buffer, sizeof(buffer));
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_EQ(std::string(NetConnection::getPacketError()),
                  cellFlag ? "Invalid packet AdvertTextureAdvert::unpackUpdate() -- no cell" : "");
        NetConnection::clearPacketError();
    }
}
