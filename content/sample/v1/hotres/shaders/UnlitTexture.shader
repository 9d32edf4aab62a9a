{
 "name": "Unlit/Texture",
 "renderQueue": 2000,
 "properties": [
  {
   "name": "_MainTex",
   "type": "Texture",
   "default": [
    1,
    1,
    1,
    1
   ]
  }
 ],
 "type": "Shader"
}
