{
 "name": "Custom/BlurOnce",
 "renderQueue": 3000,
 "passes": 3,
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
  },
  {
   "name": "_Light",
   "type": "Float",
   "default": 1
  },
  {
   "name": "_Parameter",
   "type": "Float",
   "default": 0
  }
 ],
 "type": "Shader"
}
