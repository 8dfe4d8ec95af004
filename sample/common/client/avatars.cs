// The sample world's avatars: client side.
